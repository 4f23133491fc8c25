#pragma once
// Where the running program lives: the folder of its data files (filters.dat ...).

#include <QString>

namespace kf {

// The folder of the running executable, ending with "/"; empty when the system cannot say.
// Works before (and without) a QCoreApplication.
[[nodiscard]] QString ExecutableFolder();

} // namespace kf
