#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

/// The zip-code search window (frmZipcode) as the zip-code lookup uses it. Loading the window (creating
/// it) leaves Post and Addr "".
class ZipCodeWindow {
public:
    virtual ~ZipCodeWindow() = default;

    /// Searches the zip-code table for sData. Answers 2 without searching for an empty sData; otherwise
    /// 0 when no row is found (or the one row found cannot be taken, after its own message), 1 when
    /// exactly one row was found and taken (Post and Addr set), 2 when several rows were found and the
    /// user is to choose.
    virtual quint8 InitForm(const QString& sData) = 0;
    /// Shows the window modally until the user chooses a row (Post and Addr set) or closes it (Post "").
    virtual void ShowModal() = 0;
    /// The chosen zip code, "000-000"; "" until a row is chosen.
    virtual QString Post() const = 0;
    /// The chosen address (province, district and neighbourhood joined by blanks); "" until chosen.
    virtual QString Addr() const = 0;
};

namespace ZipCodeWindowFactory {
using Factory = std::function<std::unique_ptr<ZipCodeWindow>()>;
/// Installs the function that loads a new zip-code window (the masters register the real window; tests
/// a fake). An empty function removes it.
void set(Factory factory);
/// Loads a new window, or null while none is installed.
std::unique_ptr<ZipCodeWindow> create();
}  // namespace ZipCodeWindowFactory
