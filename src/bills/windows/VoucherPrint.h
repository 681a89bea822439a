#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

/// The cost-transfer voucher "원가이체전표(공차품,가설재)" of a bill: an A4 landscape form in millimetres,
/// twelve items a page, drawn through the millimetre printing (PrnInit, PrnText, PrnLine, PrnNewPage).
namespace VoucherPrint {

/// One item line as the bill window's grid shows it (columns 3 to 11).
struct Item {
    QString prodCode;
    QString name;
    QString stand;
    QString unit;
    double outCount = 0;
    double outQuality = 0;
    double inCount = 0;
    double inQuality = 0;
    QString remark;
};

/// What the voucher prints of a bill, as its window shows it.
struct Voucher {
    /// The copy kind of the bill: "(전체)" prints all three copies.
    QString copyKind;
    QString outSiteSerial;
    QString outSiteName;
    QString outDate;
    QString serial;
    QString inSiteSerial;
    QString inSiteName;
    QString remark;
    std::vector<Item> items;
};

/// The copies in the order "(전체)" prints them.
const QStringList& AllCopies();

/// The settings entry of the issuing company's full name, printed in the footer: the option
/// "voucher_company" of the database (one value for every PC of the installation; empty prints nothing).
QString CompanyName();
inline const QString kCompanyOption = QStringLiteral("voucher_company");

/// A quantity as the voucher prints it ("#,###"): thousands separators, nothing for 0; a fraction is
/// rounded half away from zero.
QString QuantityText(double value);

/// Draws every page of one copy on the current job: per twelve items the form, the header and the
/// remark, then the items; a page break between pages, none after the last. lineWidth in device pixels
/// (1 on the preview, 8 on paper). Nothing for a voucher without items. A text too long for its cell of
/// the form prints smaller, or (site and goods names) on two lines inside the cell, never over its
/// frame. The remark prints as VoucherRemark lays it out: readable, its lines apart, clear of the
/// copy's closing sentence and signature line.
void PrintVoucherCopy(const Voucher& voucher, const QString& copyName, int lineWidth, const QString& company);

/// The print of the bill window (인쇄, F7): a voucher without items is refused with a message and
/// nothing is printed. A remark that a copy of the kind cannot print whole is asked about first
/// (VoucherRemark::PrintQuestion): only Yes goes on, to print it cut. Then the first page of the first
/// copy is previewed (FrmPrintPreview, landscape); only its print button sends the voucher to the
/// printer chosen for vouchers (settings "config" / "_Printer", else the current one): the copy of the
/// bill's kind, or for "(전체)" the three copies, each starting on a new page. With no printer
/// installed the printer dialog offers a PDF file (closing it prints nothing); "연결된 프린트기가
/// 없습니다. 프린트 연결 후 재시작 하세요." shows only when nothing that can print was chosen there. A
/// failure of the printer shows "정상적으로 수행할 수 없습니다." and "프린터가 설치되어있는지
/// 확인하세요." and ends the print.
void PrintVoucher(QWidget& owner, const Voucher& voucher);

}  // namespace VoucherPrint
