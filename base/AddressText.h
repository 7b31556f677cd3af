#pragma once
// Addresses as messages show them: never with the user information
// ("user:password@") that an address of a proxy or a site may carry.
#include <string>
#include <string_view>

namespace halvane {

// "http://alice:S3cr3t@127.0.0.1:3128/x" -> "http://127.0.0.1:3128/x"; an
// address without a scheme ("alice:pw@host:3128") loses it too; anything
// without user information comes back unchanged.
std::string WithoutUserInfo(std::string_view address);

}  // namespace halvane
