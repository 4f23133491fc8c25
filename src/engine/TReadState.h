#pragma once
// How far a folder's entries were read: errors are kept on the folder's record, so that every
// view can show which folders are not complete and why.

#include <cstdint>
#include <optional>
#include <string_view>

#include <QString>

namespace kf {

enum class TReadState : uint8_t {
    Complete,   // read in full
    NotOpened,  // could not be opened (no permission, vanished): nothing of it was read
    BrokeOff,   // the listing broke off, or entries it listed could not be examined
    Stopped,    // not read, or not to the end, because the user stopped the work
    NotEntered, // not entered on purpose: a virtual file system
    OtherFs,    // not entered on purpose: a mount point of another file system (one file system)
};

// Whether the state is an error the user may want to look into (not a stop, not a choice).
[[nodiscard]] inline bool IsReadError(TReadState state)
{
    return state == TReadState::NotOpened || state == TReadState::BrokeOff;
}

// Why a folder is not complete, as a sentence for a tooltip or a listing ("Could not be
// opened: Permission denied"); empty for Complete. `error` is the errno that caused it, 0 when
// none is known.
[[nodiscard]] QString ReadStateText(TReadState state, int error);

// The word a saved analysis stores for a state ("unopened", "brokeoff", "stopped",
// "notentered", "otherfs"; empty for Complete), and back. An unknown word gives none.
[[nodiscard]] std::string_view ReadStateWord(TReadState state);
[[nodiscard]] std::optional<TReadState> ReadStateOfWord(std::string_view word);

} // namespace kf
