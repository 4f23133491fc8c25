/*
 * Turns a folder's read state into a sentence for display and into a short stored word, and turns
 * a word back into a state. The sentence adds the system's error text when an errno is known.
 * ReadStateOfWord compares against ReadStateWord's own outputs, so the two directions always
 * agree.
 */
#include "engine/TReadState.h"

#include <cstring>

namespace kf {

QString ReadStateText(TReadState state, int error)
{
    // Only a positive errno gets text. With 0, or a negative value, `why` stays empty and `with`
    // gives just the phrase, so NotOpened with error 0 gives "Could not be opened".
    const QString why = error > 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
    auto with = [&](const char *what) {
        return why.isEmpty() ? QString::fromLatin1(what) : QString::fromLatin1(what) + QStringLiteral(": ") + why;
    };
    switch (state) {
    case TReadState::Complete:
        return {};
    case TReadState::NotOpened:
        return with("Could not be opened");
    case TReadState::BrokeOff:
        return with("Not read in full");
    case TReadState::Stopped:
        // These three states never append error text, whatever `error` holds.
        return QStringLiteral("Not read in full: the analysis was stopped");
    case TReadState::NotEntered:
        return QStringLiteral("Not entered: a virtual file system");
    case TReadState::OtherFs:
        return QStringLiteral("Not entered: another file system is mounted here");
    }
    // Reached only for a value outside the listed enumerators; it gives the same empty text as
    // Complete.
    return {};
}

std::string_view ReadStateWord(TReadState state)
{
    switch (state) {
    case TReadState::Complete:
        return {};
    case TReadState::NotOpened:
        return "unopened";
    case TReadState::BrokeOff:
        return "brokeoff";
    case TReadState::Stopped:
        return "stopped";
    case TReadState::NotEntered:
        return "notentered";
    case TReadState::OtherFs:
        return "otherfs";
    }
    // As in ReadStateText, a value outside the enumerators gets the same empty word as Complete.
    return {};
}

std::optional<TReadState> ReadStateOfWord(std::string_view word)
{
    // Complete is not searched, so this never returns Complete for any word.
    for (const TReadState s : {TReadState::NotOpened, TReadState::BrokeOff, TReadState::Stopped,
                               TReadState::NotEntered, TReadState::OtherFs})
        if (word == ReadStateWord(s))
            return s;
    return std::nullopt;
}

} // namespace kf
