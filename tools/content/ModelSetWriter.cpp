#include "tools/content/ModelSetWriter.h"

#include <cstring>

namespace model_set_writer {

// The growing file: records are placed at 8-byte boundaries, texts where they fall. Everything
// is addressed by offset, since the vector moves as it grows.
class FileBuffer {
public:
    uint32_t Reserve(size_t size, size_t alignment = 8)
    {
        size_t at = bytes.size();
        if (size == 0) {
            return static_cast<uint32_t>(at);
        }
        at = (at + alignment - 1) / alignment * alignment;
        bytes.resize(at + size, 0);
        return static_cast<uint32_t>(at);
    }
    uint32_t Text(const std::string& text)
    {
        const uint32_t at = Reserve(text.size() + 1, 1);
        std::memcpy(bytes.data() + at, text.c_str(), text.size() + 1);
        return at;
    }
    uint32_t Bytes(const std::vector<uint8_t>& data)
    {
        const uint32_t at = Reserve(data.size());
        if (!data.empty()) {
            std::memcpy(bytes.data() + at, data.data(), data.size());
        }
        return at;
    }
    template <class T>
    void Put(uint32_t at, T value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof(T));
    }
    // An offset from `base` to `target`, stored at `at`.
    void Link(uint32_t at, uint32_t base, uint32_t target) { Put<int32_t>(at, static_cast<int32_t>(target) - static_cast<int32_t>(base)); }
    // A string reference at `at`: kind code, then the offset of the text from the reference.
    void StringRef(uint32_t at, const std::string& text, int32_t kindCode)
    {
        Put<int32_t>(at, kindCode);
        const uint32_t textAt = Text(text);
        Link(at + 4, at, textAt);
    }

    std::vector<uint8_t> bytes;
};

bool HasPathReference(int32_t kind)
{
    switch (kind) {
    case 1001:
    case 1003:
    case 1006:
    case 1007:
    case 1012:
    case 1019:
    case 1026:
    case 1031:
    case 1033:
    case 5004:
        return true;
    default:
        return false;
    }
}

uint32_t WriteNode(FileBuffer& file, const ModelSetWriter::Node& node)
{
    const uint32_t at = file.Reserve(ModelSetWriter::kNodeRecordSize);
    file.Put<int32_t>(at, node.kind);
    file.Put<int32_t>(at + 4, node.id);
    for (uint32_t i = 0; i < 3; ++i) {
        file.Put<double>(at + 8 + 8 * i, node.translation[i]);
        file.Put<float>(at + 32 + 4 * i, node.rotation[i]);
    }
    file.Put<float>(at + 44, node.scale);
    file.Link(at + 60, at, file.Text(node.parentAttach));
    if (HasPathReference(node.kind)) {
        file.StringRef(at + 72, node.path, node.pathKindCode);
    }
    switch (node.kind) {
    case 1001: {
        const uint32_t block = file.Reserve(sizeof(node.modelBlock));
        std::memcpy(file.bytes.data() + block, node.modelBlock, sizeof(node.modelBlock));
        std::memset(file.bytes.data() + block + 24, 0, 8);
        file.Link(at + 92, at, block);
        break;
    }
    case 1003: {
        const uint32_t block = file.Reserve(8);
        file.Put<int32_t>(block + 4, node.subKind);
        file.Link(at + 104, at, block);
        break;
    }
    case 1019: {
        const uint32_t block = file.Reserve(84);
        file.bytes[block + 4] = node.effectFlag;
        file.StringRef(block + 76, node.soundBank, node.soundBank.empty() ? 0 : 1012);
        file.Link(at + 88, at, block);
        break;
    }
    case 1033: {
        const uint32_t block = file.Reserve(40);
        file.Link(at + 88, at, block);
        file.Link(at + 92, at, file.Text(node.secondPath));
        break;
    }
    case 2001: {
        file.Link(at + 72, at, file.Text(node.path));
        file.Link(at + 132, at, file.Reserve(24));
        break;
    }
    case 2003: {
        const uint32_t block = file.Reserve(20);
        file.Put<int32_t>(block + 4, node.subKind);
        file.Put<int32_t>(block + 16, node.value);
        file.Link(at + 72, at, block);
        break;
    }
    case 2004: {
        const uint32_t block = file.Reserve(48);
        file.Put<int32_t>(block + 4, node.subKind);
        file.Put<float>(block + 44, node.subKindFloat);
        file.Link(at + 96, at, block);
        const uint32_t shape = file.Reserve(32);
        file.Put<int32_t>(shape, node.shape.kind);
        for (uint32_t i = 0; i < 3; ++i) {
            file.Put<float>(shape + 20 + 4 * i, node.shape.values[i]);
        }
        file.Link(at + 92, at, shape);
        break;
    }
    case 2818: {
        const uint32_t block = file.Reserve(8);
        file.Link(at + 72, at, block);
        if (!node.extraRecord.empty()) {
            file.Link(block + 4, block, file.Bytes(node.extraRecord));
        }
        break;
    }
    case 3012:
        file.Put<int32_t>(at + 72, node.value);
        break;
    default:
        break;
    }
    if (!node.children.empty()) {
        const uint32_t table = file.Reserve(4 * node.children.size());
        file.Link(at + 48, at, table);
        file.Put<int32_t>(at + 52, static_cast<int32_t>(node.children.size()));
        for (size_t i = 0; i < node.children.size(); ++i) {
            const uint32_t child = WriteNode(file, node.children[i]);
            file.Link(table + static_cast<uint32_t>(4 * i), table, child);
        }
    }
    return at;
}

void WriteClipPayload(FileBuffer& file, uint32_t clip, const ModelSetWriter::Clip& c)
{
    const uint32_t payload = file.Reserve(ModelSetWriter::kClipPayloadSize);
    file.Put<int32_t>(payload, c.type);
    file.Link(clip + 28, clip, payload);
    switch (c.type) {
    case 2001:
    case 2011:
    case 2012:
    case 2023:
        file.StringRef(payload + 16, c.path, 0);
        break;
    case 2005:
        file.StringRef(payload + 20, c.path, 0);
        break;
    case 2008:
    case 2009:
        file.StringRef(payload + 16, c.path, 0);
        file.StringRef(payload + 80, c.secondPath, 0);
        file.Link(payload + 24, payload, file.Text(c.attachName));
        break;
    case 2013:
        file.StringRef(payload + 28, c.path, 0);
        break;
    default:
        break;
    }
}

uint32_t WriteTimelines(FileBuffer& file, const std::vector<ModelSetWriter::Timeline>& timelines)
{
    const uint32_t list = file.Reserve(12);
    const uint32_t records = file.Reserve(ModelSetWriter::kTimelineRecordSize * timelines.size());
    file.Link(list + 4, list, records);
    file.Put<int32_t>(list + 8, static_cast<int32_t>(timelines.size()));
    for (size_t t = 0; t < timelines.size(); ++t) {
        const ModelSetWriter::Timeline& timeline = timelines[t];
        const uint32_t record = records + static_cast<uint32_t>(ModelSetWriter::kTimelineRecordSize * t);
        const uint32_t clips = file.Reserve(ModelSetWriter::kClipRecordSize * timeline.clips.size());
        file.Link(record + 4, record, clips);
        file.Put<int32_t>(record + 8, static_cast<int32_t>(timeline.clips.size()));
        file.Put<int32_t>(record + 28, timeline.lengthFrames);
        const uint32_t items = file.Reserve(4 * timeline.items.size());
        file.Link(record + 20, record, items);
        file.Put<int32_t>(record + 24, static_cast<int32_t>(timeline.items.size()));
        for (size_t i = 0; i < timeline.items.size(); ++i) {
            const uint32_t item = file.Reserve(ModelSetWriter::kItemSize);
            file.Put<int32_t>(item, timeline.items[i].kind);
            file.Put<int32_t>(item + 40, timeline.items[i].nodeId);
            file.Link(items + static_cast<uint32_t>(4 * i), items, item);
        }
        for (size_t c = 0; c < timeline.clips.size(); ++c) {
            const ModelSetWriter::Clip& source = timeline.clips[c];
            const uint32_t clip = clips + static_cast<uint32_t>(ModelSetWriter::kClipRecordSize * c);
            file.Put<int32_t>(clip + 8, source.type);
            file.Put<int32_t>(clip + 12, source.startFrame);
            file.Put<int32_t>(clip + 16, source.lengthFrames);
            file.Put<int32_t>(clip + 20, source.item);
            WriteClipPayload(file, clip, source);
        }
    }
    return list;
}

}  // namespace model_set_writer

std::vector<uint8_t> ModelSetWriter::Build() const
{
    using namespace model_set_writer;
    FileBuffer file;
    file.Reserve(kHeaderSize);

    const uint32_t holder = file.Reserve(4);
    const uint32_t options = file.Reserve(16);
    file.Link(holder, holder, options);
    file.Put<int32_t>(options + 4, optionsRow);
    file.bytes[options + 8] = optionsByte8;
    file.bytes[options + 9] = optionsByte9;
    file.Put<int32_t>(12, static_cast<int32_t>(holder));

    const uint32_t rootTable = file.Reserve(4 * roots.size());
    file.Put<int32_t>(0, static_cast<int32_t>(rootTable));
    file.Put<int32_t>(4, static_cast<int32_t>(roots.size()));
    for (size_t i = 0; i < roots.size(); ++i) {
        const uint32_t node = WriteNode(file, roots[i]);
        file.Link(rootTable + static_cast<uint32_t>(4 * i), rootTable, node);
    }

    const uint32_t info = WriteTimelines(file, timelines);
    file.Put<int32_t>(info, modelSetId);
    file.Put<int32_t>(8, static_cast<int32_t>(info));

    if (!skeletonFile.empty()) {
        const uint32_t record = file.Reserve(16);
        const uint32_t entries = file.Reserve(kBindingEntrySize * bindings.size());
        file.Link(record, record, entries);
        file.StringRef(record + 8, skeletonFile, 0);
        for (size_t i = 0; i < bindings.size(); ++i) {
            const uint32_t entry = entries + static_cast<uint32_t>(kBindingEntrySize * i);
            file.Put<int32_t>(entry, bindings[i].nodeId);
            file.Link(entry + 4, entry, file.Text(bindings[i].boneName));
            file.bytes[entry + 8] = bindings[i].used;
        }
        file.Put<int32_t>(16, static_cast<int32_t>(record));
    }

    const uint32_t keyed = file.Reserve(kKeyedRecordSize * keyedRecords.size());
    for (size_t i = 0; i < keyedRecords.size(); ++i) {
        const uint32_t at = keyed + static_cast<uint32_t>(kKeyedRecordSize * i);
        file.Put<int32_t>(at, keyedRecords[i].key);
        std::memcpy(file.bytes.data() + at + 4, keyedRecords[i].rest, 24);
    }
    file.Put<int32_t>(20, static_cast<int32_t>(keyed));
    file.Put<int32_t>(24, static_cast<int32_t>(keyedRecords.size()));
    return std::move(file.bytes);
}
