#include "host/dstorage/DestinationWrite.h"

#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Resource.h"
#include "host/gpu/ResourceLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace host::dstorage {

namespace {

using host::gpu::Resource;
using host::gpu::SubresourceLayout;

constexpr uint64_t kTileBytes = 0x10000;
constexpr uint32_t kTileRows = 64;
constexpr uint32_t kTileRowBytes = 1024;

uint64_t AlignPitch(uint64_t value) { return (value + 255) / 256 * 256; }

// The shape of a texture region's data: rows of `rowBytes` at `pitch`, `rows` per slice.
struct RegionShape {
    uint64_t rowBytes = 0;
    uint64_t pitch = 0;
    uint32_t rows = 0;
    uint32_t slices = 0;
    uint64_t destinationOffset = 0;  // of the first row inside the resource's bytes
    bool valid = false;
};

RegionShape ShapeOfRegion(const Destination::TextureRegion& region)
{
    RegionShape shape;
    Resource* resource = region.resource;
    if (resource == nullptr || resource->IsBuffer() || region.subresource >= resource->SubresourceCount()) return shape;
    const SubresourceLayout& layout = resource->Layout(region.subresource);
    const host::gpu::FormatInfo info = host::gpu::GetFormatInfo(layout.format);
    const host::gpu::Box& box = region.box;
    if (info.bytesPerElement == 0 || box.right <= box.left || box.bottom <= box.top || box.back <= box.front) return shape;
    if (box.right > layout.width || box.bottom > layout.height || box.back > layout.depth) return shape;
    const uint32_t block = info.blockCompressed ? 4 : 1;
    if (box.left % block != 0 || box.top % block != 0) return shape;
    const uint32_t columns = (box.right - box.left + block - 1) / block;
    shape.rows = (box.bottom - box.top + block - 1) / block;
    shape.slices = box.back - box.front;
    shape.rowBytes = uint64_t{columns} * info.bytesPerElement;
    shape.pitch = AlignPitch(shape.rowBytes);
    shape.destinationOffset = layout.offset + (uint64_t{box.front} * layout.rows + box.top / block) * layout.rowPitch +
                              uint64_t{box.left / block} * info.bytesPerElement;
    shape.valid = true;
    return shape;
}

uint64_t RegionDataSize(const RegionShape& shape)
{
    return shape.pitch * (uint64_t{shape.rows} * shape.slices - 1) + shape.rowBytes;
}

HResult WriteRegion(const Destination::TextureRegion& region, const uint8_t* data, uint64_t size)
{
    const RegionShape shape = ShapeOfRegion(region);
    if (!shape.valid || size < RegionDataSize(shape)) return kInvalidArg;
    const SubresourceLayout& layout = region.resource->Layout(region.subresource);
    uint8_t* base = region.resource->Bytes();
    for (uint32_t slice = 0; slice < shape.slices; ++slice)
        for (uint32_t row = 0; row < shape.rows; ++row)
            std::memcpy(base + shape.destinationOffset + (uint64_t{slice} * layout.rows + row) * layout.rowPitch,
                        data + (uint64_t{slice} * shape.rows + row) * shape.pitch, shape.rowBytes);
    return kOk;
}

// Placed footprints of subresources [first, last] as the copy footprints lay them out.
uint64_t PlaceSubresources(const Resource& resource, uint32_t first, std::vector<SubresourceLayout>* placed)
{
    const uint32_t count = resource.SubresourceCount() - first;
    placed->resize(count);
    const uint64_t span = host::gpu::LayOutSubresources(resource.GetDesc(), first, count, 0, 256, 512, placed->data());
    if (span == 0) return 0;
    const SubresourceLayout& last = placed->back();
    return last.offset + uint64_t{last.rowPitch} * (uint64_t{last.rows} * last.depth - 1) + last.rowBytes;
}

HResult WriteSubresources(const Destination::MultipleSubresources& target, const uint8_t* data, uint64_t size)
{
    Resource* resource = target.resource;
    if (resource == nullptr || resource->IsBuffer() || target.firstSubresource >= resource->SubresourceCount())
        return kInvalidArg;
    std::vector<SubresourceLayout> placed;
    const uint64_t total = PlaceSubresources(*resource, target.firstSubresource, &placed);
    if (total == 0 || size < total) return kInvalidArg;
    uint8_t* base = resource->Bytes();
    for (uint32_t i = 0; i < placed.size(); ++i) {
        const SubresourceLayout& from = placed[i];
        const SubresourceLayout& to = resource->Layout(target.firstSubresource + i);
        const uint64_t rows = uint64_t{from.rows} * from.depth;
        for (uint64_t row = 0; row < rows; ++row)
            std::memcpy(base + to.offset + row * to.rowPitch, data + from.offset + row * from.rowPitch, from.rowBytes);
    }
    return kOk;
}

HResult WriteTiles(const Destination::Tiles& target, const uint8_t* data, uint64_t size)
{
    Resource* resource = target.resource;
    const uint32_t count = target.size.tileCount;
    if (resource == nullptr || resource->IsBuffer() || count == 0 || size < uint64_t{count} * kTileBytes) return kInvalidArg;
    uint32_t subresource = target.coordinate.subresource;
    uint32_t x = target.coordinate.x;
    uint32_t y = target.coordinate.y;
    uint8_t* base = resource->Bytes();
    for (uint32_t t = 0; t < count; ++t) {
        if (subresource >= resource->SubresourceCount()) return kInvalidArg;
        const SubresourceLayout& layout = resource->Layout(subresource);
        const uint32_t across = static_cast<uint32_t>((layout.rowBytes + kTileRowBytes - 1) / kTileRowBytes);
        const uint32_t down = (layout.rows * layout.depth + kTileRows - 1) / kTileRows;
        if (x >= across || y >= down) return kInvalidArg;
        const uint8_t* tile = data + uint64_t{t} * kTileBytes;
        const uint64_t column = uint64_t{x} * kTileRowBytes;
        const uint64_t width = std::min<uint64_t>(kTileRowBytes, layout.rowBytes - column);
        for (uint32_t r = 0; r < kTileRows; ++r) {
            const uint64_t row = uint64_t{y} * kTileRows + r;
            if (row >= uint64_t{layout.rows} * layout.depth) break;
            std::memcpy(base + layout.offset + row * layout.rowPitch + column, tile + uint64_t{r} * kTileRowBytes, width);
        }
        if (++x == across) {
            x = 0;
            if (++y == down) {
                y = 0;
                ++subresource;
            }
        }
    }
    return kOk;
}

}  // namespace

uint64_t GpuDestinationSize(DestinationType type, const Destination& destination)
{
    switch (type) {
    case DestinationType::kBuffer: return destination.buffer.size;
    case DestinationType::kTextureRegion: {
        const RegionShape shape = ShapeOfRegion(destination.region);
        return shape.valid ? RegionDataSize(shape) : 0;
    }
    case DestinationType::kMultipleSubresources: {
        const Resource* resource = destination.subresources.resource;
        if (resource == nullptr || resource->IsBuffer() || destination.subresources.firstSubresource >= resource->SubresourceCount())
            return 0;
        std::vector<SubresourceLayout> placed;
        return PlaceSubresources(*resource, destination.subresources.firstSubresource, &placed);
    }
    case DestinationType::kTiles: return uint64_t{destination.tiles.size.tileCount} * kTileBytes;
    default: return 0;
    }
}

HResult WriteToGpuDestination(DestinationType type, const Destination& destination, const void* data, uint64_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr) return kInvalidArg;
    switch (type) {
    case DestinationType::kBuffer: {
        const Destination::Buffer& b = destination.buffer;
        if (b.resource == nullptr || !b.resource->IsBuffer() || size < b.size || b.offset > b.resource->ByteSize() ||
            b.size > b.resource->ByteSize() - b.offset)
            return kInvalidArg;
        std::memcpy(b.resource->Bytes() + b.offset, bytes, b.size);
        return kOk;
    }
    case DestinationType::kTextureRegion: return WriteRegion(destination.region, bytes, size);
    case DestinationType::kMultipleSubresources: return WriteSubresources(destination.subresources, bytes, size);
    case DestinationType::kTiles: return WriteTiles(destination.tiles, bytes, size);
    default: return kInvalidArg;
    }
}

}  // namespace host::dstorage
