#pragma once
// The user's folders: Documents, roaming and local application data, from the XDG variables
// with their defaults (~/Documents, ~/.config, ~/.local/share). Answers carry no trailing '/'
// and keep their case: paths are case-sensitive here.
#include <string>

namespace host {

enum class UserFolder {
    Documents,
    RoamingAppData,
    LocalAppData,
};

// Empty when neither the variable nor HOME gives a folder.
std::string GetUserFolder(UserFolder folder);

}  // namespace host
