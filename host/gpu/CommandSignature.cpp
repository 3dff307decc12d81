#include "host/gpu/CommandSignature.h"

namespace host::gpu {

uint32_t CommandSignature::ArgumentBytes() const
{
    switch (m_desc.argument) {
    case IndirectArgumentType::kDraw:
        return 16;
    case IndirectArgumentType::kDrawIndexed:
        return 20;
    case IndirectArgumentType::kDispatch:
        return 12;
    }
    return 0;
}

}  // namespace host::gpu
