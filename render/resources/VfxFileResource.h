#pragma once
// VfxFileResource: the resource kind of visual-effect wrappers ("vfxb").
// So far the kind exists with its factory and loads as a plain resource (the file's bytes); its
// format and GPU objects come with the graphics resource kinds. Made by the resource manager
// through Create.
#include "data/resource/Resource.h"

class VfxFileResource final : public Resource {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static Resource* Create(void* bound, void* userData);
};
