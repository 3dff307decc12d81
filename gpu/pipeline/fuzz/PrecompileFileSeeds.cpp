// Seeds of fuzz_precompile_file: files from the precompile writer with graphics records of
// several kinds, input layouts and a compute record.
#include "gpu/pipeline/PrecompileFile.h"
#include "tools/fuzz/SeedFolder.h"
#include "tools/shaderblob/ShaderBlobWriter.h"

int main(int argc, char** argv)
{
    SeedFolder folder(argc, argv);
    ShaderBlobContent content;
    content.kernel = "seed";
    const std::vector<uint8_t> blob = WriteShaderBlob(content);

    PrecompileSource source;
    source.rootSignatures = {{1, 2, 3, 4}, {}};
    PrecompileSourceGraphics plain;
    plain.key = 1;
    plain.renderTargetFormats = {0xA1450};
    plain.hasInputLayout = true;
    plain.inputElements = {0x01020300};
    plain.shaders[kPrecompileVertex] = blob;
    plain.shaders[kPrecompilePixel] = blob;
    PrecompileSourceGraphics tessellated = plain;
    tessellated.key = 2;
    tessellated.rootSignature = 1;
    tessellated.shaders[kPrecompileHull] = blob;
    tessellated.shaders[kPrecompileDomain] = blob;
    tessellated.shaders[kPrecompileGeometry] = blob;
    source.graphics = {plain, tessellated};
    source.compute = {{3, 0, blob}};
    folder.Add("records", BuildPrecompileFile(source));
    folder.Add("empty", BuildPrecompileFile({}));
    return folder.Finish();
}
