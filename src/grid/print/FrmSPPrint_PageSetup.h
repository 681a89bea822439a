#pragma once
#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;

/// The page setup of the grid print preview ("Setup"): orientation, margins in inches, the preview zoom,
/// and the way to the header and footer editor. OK sets them on the grid, shows the zoom and stores all
/// of them for the window; Cancel changes nothing.
class FrmSPPrint_PageSetup : public QDialog {
    Q_OBJECT
public:
    explicit FrmSPPrint_PageSetup(QWidget* parent = nullptr);

    /// A margin box's text with its unfilled positions as "0" (a box left as "_.5_" reads "0.50").
    static QString filledMargin(const QString& shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void okClicked();
    void headerFooterClicked();
    double marginInches(int box) const;

    std::array<QRadioButton*, 2> m_orientation{};
    std::array<QLineEdit*, 4> m_margins{};  // left, right, top, bottom
    QComboBox* m_zoom = nullptr;
};
