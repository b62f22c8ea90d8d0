#include "platform/diskspace.h"

#include "platform/codepage.h"

#include <windows.h>

namespace hizlikdv::platform {

std::error_code freespace(const std::string& folder, std::uintmax_t& bytes) {
    std::u16string text = toutf16(folder);
    std::wstring path(text.begin(), text.end());
    // A share (\\server\share) is named with a closing backslash.
    if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path.back() != L'\\') path += L'\\';
    ULARGE_INTEGER available{}, total{}, free{};
    if (!GetDiskFreeSpaceExW(path.c_str(), &available, &total, &free)) {
        DWORD code = GetLastError();
        return {static_cast<int>(code != 0 ? code : ERROR_GEN_FAILURE), std::system_category()};
    }
    // What the caller may use: a quota counts, the rest of the disk does not.
    bytes = available.QuadPart;
    return {};
}

}  // namespace hizlikdv::platform
