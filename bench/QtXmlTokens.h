#pragma once
// The tokens of a saved analysis as QXmlStreamReader reads them, in the loader's terms, so that
// a load can be timed with Qt's reader in place of the program's own.

#include <memory>

#include "engine/TXmlTokens.h"

namespace kf::bench {

[[nodiscard]] std::unique_ptr<TXmlTokens> MakeQtXmlTokens(TXmlTokens::Source source);

} // namespace kf::bench
