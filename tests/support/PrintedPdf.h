#pragma once
#include <QString>
#include <QStringList>
#include <vector>

/// A printed PDF read back with the PDF tools (poppler-utils): page count, the text of a page and where
/// its words stand.
class PrintedPdf {
public:
    explicit PrintedPdf(QString file) : m_file(std::move(file)) {}
    int pageCount() const;
    /// The text of page n (from 1) in reading order, lines kept.
    QString pageText(int page) const;
    /// The words of page n with their edges in points from the page's top-left corner.
    struct Word {
        QString text;
        double left = 0;
        double right = 0;
        double top = 0;
        double bottom = 0;
    };
    std::vector<Word> words(int page) const;
    /// The document's title (what a print queue lists the job under).
    QString title() const;
    /// The names of the fonts the PDF embeds.
    QStringList fontNames() const;
    const QString& file() const { return m_file; }
    /// With EQUIP_GRAB_DIR set, renders the first page there as a PNG named name, to look at.
    void renderForLooking(const QString& name) const;

private:
    QString m_file;
};
