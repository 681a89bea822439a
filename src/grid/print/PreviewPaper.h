#pragma once
#include <QWidget>

#include "grid/print/MilliPageImage.h"

/// The paper of the page preview (picPaper): a widget that shows its page image and is the drawing
/// target of the millimetre printing. Its size is given in twips and is the page image's size; the
/// drawing stays on it while the paper moves.
class PreviewPaper final : public QWidget, public MilliPageImage {
    Q_OBJECT
public:
    /// A portrait paper of 11880 x 17280 twips (8.25 x 12 inches) in the system's window colour.
    explicit PreviewPaper(QWidget* parent = nullptr);

    /// Turns or resizes the paper (twips); the drawing starts again on an empty page.
    void setPaperSize(int widthTwips, int heightTwips);

    QSize sizeHint() const override;

signals:
    /// The paper's size changed.
    void paperResized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void pageChanged() override;
};
