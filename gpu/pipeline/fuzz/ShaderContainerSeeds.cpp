// Seeds of fuzz_shader_container: containers from the content writer with DX12 and DX11
// entries around a shader blob, and a plain blob.
#include "tools/fuzz/SeedFolder.h"
#include "tools/shaderblob/ShaderBlobWriter.h"

int main(int argc, char** argv)
{
    SeedFolder folder(argc, argv);
    ShaderBlobContent content;
    content.kernel = "seed.vertex";
    const std::vector<uint8_t> blob = WriteShaderBlob(content);
    folder.Add("plain", blob);
    folder.Add("dx12", WriteBytecodeContainer({{"DX11", {1, 2, 3}}, {"DX12", blob}, {"DX11", {4}}}));
    folder.Add("dx11_only", WriteBytecodeContainer({{"DX11", blob}, {"VKSP", {9, 9}}}));
    return folder.Finish();
}
