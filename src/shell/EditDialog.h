#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>
#include <vector>

#include "shell/KeyPreview.h"
#include "shell/WindowCalls.h"

class DUDateAdv;
class DUText;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class SSPanel;
class chameleonButton;

/// What an edit window of an entity is made of: the data its Part gives.
struct EditDialogDef {
    /// The window's name ("FrmUser_Sub"): its continue-box setting and the name its callers know it by.
    QString name;
    /// The caption until SetFormMode sets one (the design caption).
    QString designCaption;
    /// The captions of the two modes ("사용자 등록 - 『신규등록』", "사용자 등록 - 『수정』").
    QString newCaption;
    QString editCaption;
    /// The entity's own list window: a new record opened from it shows the continue box.
    QString listWindow;
    /// Callers told of a saved record by SyncUpdate (the own list, and where the entity says so its
    /// search window).
    CallerNames syncUpdateCallers;
    /// Callers handed a saved record by InputData (entry windows that create a record through it).
    CallerNames inputDataCallers;
    /// Outer size of the dialog in twips.
    int width = 7935;
    int height = 8250;
};

/// How a save ended.
enum class SaveOutcome {
    Saved,
    /// Nothing or not everything was written; the window shows the failure message.
    Failed,
    /// A check of the entity refused the save and has shown its message; nothing was written.
    Cancelled,
};

/// The edit window of an entity (`Frm<Entity>_Sub`): a modal dialog on one record, new or existing.
///
/// Order of a call: the caller makes the window (which loads at the end of its constructor), calls
/// SetFormMode, shows it with ExecDialog; a save tells the caller (SyncUpdate or InputData by its name)
/// while the window is still open; the window closes after a save, unless the continue box lets the
/// user enter the next record.
///
/// Keys: Esc and 닫기 (Alt+C) close at once, nothing saved, nothing asked; F2 (after the entity's
/// normalising step) gives 저장 the focus and saves, as a click on 저장 does: also when the field being
/// left takes the focus back. The window of a stored record takes only the keys pressed after it showed
/// (TakeOnlyKeysPressedAfterShown); a new record's takes the keys typed right after the key that opened it.
///
/// An entity derives from it: builds its fields in its constructor (txtData, txtBigo, mbDate and
/// others, laid out with FormBars, the bottom bar passed to placeButtonBar), calls Form_Load() last, and
/// implements the hooks below.
class EditDialog : public QDialog, public KeyPreview {
    Q_OBJECT
public:
    ~EditDialog() override;

    /// Prepares the window for a new record (UpdateModeNew: empty fields, the continue box when the
    /// caller is the entity's list, sName into the name field where the entity takes it) or an
    /// existing one (UpdateModeEdit: the record of iCode loaded). Frm, when given, becomes the caller.
    void SetFormMode(qint32 Mode, QWidget* Frm, qint64 iCode, const QString& sName = {});

    /// 저장: the entity's checks, the save, the callback to the caller, the floating message, then the
    /// next record (continue box) or closing. A failure keeps the window open with the typed values,
    /// the mode and key unchanged, and tells nobody.
    SaveOutcome Save();

    qint32 Mode() const { return m_mode; }
    qint64 RecordKey() const { return m_key; }
    QWidget* Caller() const { return m_caller; }
    const EditDialogDef& def() const { return m_def; }

    /// The settings key of the continue box: the window's name in upper case and "_CHKCUNTINUE".
    QString continueSettingKey() const;

    bool previewKey(QKeyEvent& event) override;

protected:
    EditDialog(EditDialogDef def, QWidget* parent);

    /// The loading: house style, mode new, the byte limits, empty fields, the continue box's setting.
    /// The entity calls it last in its constructor.
    void Form_Load();
    /// Puts the continue box, the note and the buttons into the window's bottom bar.
    void placeButtonBar(SSPanel* bar, int barWidth);
    /// The record key, after an insert the new one.
    void setRecordKey(qint64 key) { m_key = key; }

    /// The byte limits of the text fields.
    virtual void SetMaxLengths() = 0;
    /// Empties the fields: each txtData box "0" when it takes numbers, else ""; the note box and the
    /// date boxes empty. Entities add their defaults.
    virtual void ClearFields();
    /// Loads the record of key into the fields (and setRecordKey); a missing record leaves them as
    /// ClearFields left them. Throws AppError on a failed read (shown by the window).
    virtual void DispRec(qint64 key) = 0;
    /// The entity's checks in order; the first that fails shows its message, focuses its field and
    /// answers false.
    virtual bool CheckFields() { return true; }
    /// Writes the record (insert in mode new, with setRecordKey of the new key; update otherwise).
    /// Throws AppError on a database failure; Failed for a write that changed nothing; Cancelled after a
    /// refusal the entity has shown.
    virtual SaveOutcome SaveRecord() = 0;
    /// The text of the name field, handed to InputData callers.
    virtual QString NameText() const = 0;
    /// The standard handed to InputData callers with the name (goods only); empty by default.
    virtual QString StandText() const { return {}; }
    /// The field that takes the focus for the next record.
    virtual QWidget* FirstField() const = 0;
    /// A name given by the caller of a new record; the entity puts it into its name field.
    virtual void TakeName(const QString& sName) { Q_UNUSED(sName); }
    /// The normalising step of F2, before the focus moves to 저장.
    virtual void BeforeSave() {}

    /// Makes the text boxes txtData[0..count-1], named "txtData_<index>" and carrying their index.
    void makeTextBoxes(int count);

    std::vector<DUText*> txtData;
    QPlainTextEdit* txtBigo = nullptr;
    std::vector<DUDateAdv*> mbDate;

    QCheckBox* m_chkCun = nullptr;
    QLabel* m_lblInfo = nullptr;
    chameleonButton* m_btnSave = nullptr;
    chameleonButton* m_btnClose = nullptr;

private:
    void loadRecord(qint64 key);
    void notifyCaller();

    EditDialogDef m_def;
    qint32 m_mode = UpdateModeNew;
    qint64 m_key = 0;
    QPointer<QWidget> m_caller;
};
