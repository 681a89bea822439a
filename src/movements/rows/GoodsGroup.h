#pragma once
#include <QString>

/// A goods group: every product (`product`) with one `prod_name` and one `prod_stand`, compared as the
/// database compares texts (letter case of A to Z aside). The stock matrix, the quick stock-in and the
/// unit picker work on goods groups rather than on single products. An absent standard is the empty
/// text.
struct GoodsGroup {
    QString name;
    QString stand;

    /// What separates the name from the standard in a column key.
    static inline const QString kKeySeparator = QStringLiteral("/././");

    /// The column key a matrix column keeps: the name, "/././", then the standard ("name/././" for an
    /// empty standard).
    QString columnKey() const { return name + kKeySeparator + stand; }

    /// The group a column key names: the text before the first "/././" is the name, the text after it
    /// the standard ("" when there is none, or no separator at all).
    static GoodsGroup fromColumnKey(const QString& key)
    {
        const qsizetype at = key.indexOf(kKeySeparator);
        if (at < 0)
            return {key, QString()};
        return {key.left(at), key.mid(at + kKeySeparator.size())};
    }

    /// The text of the second header row: the standard, or a single blank for an empty standard.
    QString standHeader() const { return stand.isEmpty() ? QStringLiteral(" ") : stand; }
};
