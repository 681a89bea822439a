#pragma once
#include <QString>
#include <QStringList>

#include "core/MessageService.h"

/// A message service for tests of saves that write under a transaction: passes every message on to the
/// running test's scripted service and notes each one shown while a transaction was open on the
/// program's connection, when other PCs would wait for the lock behind the box. Installed for its
/// lifetime.
class TransactionWatch final : public MessageService {
public:
    TransactionWatch();
    ~TransactionWatch() override;
    TransactionWatch(const TransactionWatch&) = delete;
    TransactionWatch& operator=(const TransactionWatch&) = delete;

    /// The texts of the messages shown inside a transaction.
    const QStringList& shownInsideTransaction() const { return m_inside; }

    int showMessage(const MessageRequest& request) override;
    void showFloatMessage(const QString& text, int delayMs) override;

private:
    void note(const QString& text);

    MessageService* m_previous;
    QStringList m_inside;
};
