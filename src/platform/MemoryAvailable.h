#pragma once
// How much memory the process can still take without pushing the machine into swap or its
// control group into the out-of-memory killer.

#include <cstdint>

namespace kf {

// The least of: the kernel's estimate of available memory (MemAvailable), what the control
// group's limit leaves (memory.max less memory.current, cgroup v2) and what the address-space
// limit leaves. Asked afresh at each call; when nothing can be read, half the physical memory.
[[nodiscard]] uint64_t AvailableMemoryBytes();

} // namespace kf
