#pragma once
// Type names and icons of extensions, from the freedesktop shared MIME database.
//
// Icons are indices into one process-wide table of icon names; the windows turn a name into
// an icon of the desktop theme (or one of our own). Everything here is safe from any thread,
// but only TypeOfExt may ask the MIME database itself, and Qt keeps data of its own for every
// thread that does: call it only on threads Qt started or that live as long as the program
// (see TTypeLookup). QuickTypeOfExt never asks it.

#include <cstdint>
#include <string_view>

#include <QString>

namespace kf {

// Our own image list: a folder and a plain file.
inline constexpr int32_t kOwnFolderIcon = 3;
inline constexpr int32_t kOwnFileIcon = 6;

// What the desktop says of an extension.
struct TExtType {
    QString sType;         // the type name; empty when bGeneric
    int32_t iIcon = 0;     // icon table index
    bool bGeneric = false; // the database knows the extension only as bytes: its name is GenericTypeName(ext)
};

// The type of an extension (".txt" → "plain text document"; the generic "EXT File" when the
// database only knows it as bytes; "File" without an extension). May ask the database.
[[nodiscard]] TExtType TypeOfExt(std::string_view ext);
// The same without asking the database: false when only the database can answer. Most
// extensions are answered from the database's own file-name patterns (TMimeGlobs).
[[nodiscard]] bool QuickTypeOfExt(std::string_view ext, TExtType &out);

// The name of a type the database does not know: the extension without its dot, in capitals,
// and " File" (".xyz" → "XYZ File"). Type names are at most 80 characters, as the desktop's.
[[nodiscard]] QString GenericTypeName(std::string_view ext);

// The type name of an extension, spelt out (TypeOfExt, the generic name filled in).
[[nodiscard]] QString TypeNameOfExt(std::string_view ext);

// The icon table index for an extension, for a type the database does not know, and for a folder.
[[nodiscard]] int32_t IconIndexOfExt(std::string_view ext);
[[nodiscard]] int32_t GenericFileIconIndex();
[[nodiscard]] int32_t FolderIconIndex();

// The icon name at a table index ("text-plain"); empty for an unknown index.
[[nodiscard]] QString IconNameAt(int32_t index);

// How many times the MIME database was asked about an extension in this process.
[[nodiscard]] uint64_t MimeDatabaseQueries();

} // namespace kf
