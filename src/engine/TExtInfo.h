#pragma once
// One row of the per-extension statistics: the analysis keeps one list of them (ExtList),
// and the File Types summary builds more of the same for folders below the root.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QString>

namespace kf {

// A row holds what it counts and the type's place in TTypeTable, not the type's name: a tree
// has tens of thousands of extensions the MIME database does not know, and their names are
// spelt from the extension.
struct TExtInfo {
    std::string Ext;    // as stored in the records' sExt: dot included, may be empty; bytes
    uint32_t iType = 0; // the type's row in TTypeTable
    int32_t iIcon = 0;
    int32_t Files = 0;
    double Size = 0;
    double ASize = 0;

    // The type name of the extension.
    [[nodiscard]] QString sType() const;
};

using TExtList = std::vector<std::unique_ptr<TExtInfo>>;

// The key under which extensions are compared without regard to case.
[[nodiscard]] std::string ExtKey(std::string_view ext);

} // namespace kf
