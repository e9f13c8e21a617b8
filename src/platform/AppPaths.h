#pragma once
#include <QString>

namespace AppPaths {
// The folder of the executable when it is writable, else the per-user data folder; always
// ends with a separator.
QString programFolder();
} // namespace AppPaths
