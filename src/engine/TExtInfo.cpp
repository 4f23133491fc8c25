/*
 * Type names and comparison keys for extensions: sType looks up the row in TTypeTable and spells a
 * generic name from the extension when the row is generic. ExtKey upper-cases ASCII letters byte
 * by byte.
 */
#include "engine/TExtInfo.h"

#include "engine/TTypeTable.h"
#include "platform/ShellTypes.h"

namespace kf {

QString TExtInfo::sType() const
{
    const TTypeTable::Entry &type = TTypeTable::Instance().At(iType);
    return type.bGeneric ? GenericTypeName(Ext) : type.sType;
}

std::string ExtKey(std::string_view ext)
{
    std::string key(ext);
    bool ascii = true;
    for (char &c : key) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (ascii)
        return key;
    // Letters beyond ASCII fold too when the bytes are UTF-8; other bytes stay as they are.
    const QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    const QByteArray back = text.toUtf8();
    // Bytes that are not valid UTF-8 do not survive the round trip; such a key keeps only its
    // ASCII letters folded.
    if (back.size() != static_cast<qsizetype>(key.size()) || back != QByteArray(key.data(), static_cast<qsizetype>(key.size())))
        return key;
    return text.toUpper().toStdString();
}

} // namespace kf
