/*
 * Stands in for three calculators with answers scripted by the test. The test keeps a shared
 * Script and gives the report a factory; calculators from that factory all use the same Script.
 * SetFormMode() notes the settings and logs them, Refresh_Sheet() copies the matching answers out
 * of the Script, and the getters read only that copy. So the order is settings, refresh, then
 * figures, and a change to the scripted answers shows up at the next refresh.
 */
#pragma once
#include <QString>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/FrmCalculation_3.h"
#include "calc/rules/FrmCalculation_5.h"

/// Fakes of the equipment-fee, depreciation and performance-figure calculators for the tests of the
/// reports that drive them: each answers from a script the test fills, records the settings it was
/// given, and fails every run when the script holds a failure.

class FakeEquipmentFees : public IEquipmentFees {
public:
    // Shared by the test and the calculators, so it outlives a calculator that the report has
    // already dropped.
    struct Script {
        /// Totals per (class, start, end) and per goods code: {class, start, end} → {goods → fee}.
        std::map<std::tuple<QString, QString, QString>, std::map<qint64, double>> fees;
        // Logged by SetFormMode(), not by Refresh_Sheet(): it lists settings in order across all
        // calculators of the factory, whether or not a run followed.
        std::vector<std::tuple<QString, QString, QString>> calls;
        // Stays in force until the test resets it; a run only copies it.
        std::optional<AppError> failure;
    };
    explicit FakeEquipmentFees(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    // The lambda holds its own shared_ptr, so the factory keeps the script alive. Each call gives
    // a new calculator with no results yet.
    static EquipmentFeesFactory factory(std::shared_ptr<Script> script)
    {
        return [script]() -> std::unique_ptr<IEquipmentFees> { return std::make_unique<FakeEquipmentFees>(script); };
    }
    void SetFormMode(const QString& sProdClass, const QString& sDateStart, const QString& sDateEnd) override
    {
        // Results of the previous run stay readable until the next Refresh_Sheet().
        m_key = {sProdClass, sDateStart, sDateEnd};
        m_script->calls.push_back(m_key);
    }
    bool Refresh_Sheet() override
    {
        m_failure = m_script->failure;
        // Cleared before the failure test, so after a failed run the totals are 0 and not those of
        // the run before.
        m_fees.clear();
        if (!m_failure) {
            const auto found = m_script->fees.find(m_key);
            // The class and both dates must match exactly. Settings without an entry still count
            // as a successful run, with totals of 0.
            if (found != m_script->fees.end())
                m_fees = found->second;
        }
        return !m_failure;
    }
    const std::optional<AppError>& failure() const override { return m_failure; }
    // The code -1 matches every goods item. With fees {1 → 100, 2 → 50}, GetTotal(2) gives 50,
    // GetTotal(-1) gives 150 and GetTotal(3) gives 0.
    double GetTotal(qint64 nProdCode) const override
    {
        double sum = 0;
        for (const auto& [goods, fee] : m_fees)
            sum += nProdCode == -1 || goods == nProdCode ? fee : 0;
        return sum;
    }
    double GetTotal_Sum() const override { return GetTotal(-1); }

private:
    std::shared_ptr<Script> m_script;
    std::tuple<QString, QString, QString> m_key;
    std::map<qint64, double> m_fees;
    std::optional<AppError> m_failure;
};

// Answers per period and class. The five getters differ only in the member pointer they pass to
// sum().
class FakeDepreciation : public IDepreciation {
public:
    /// The five figures of a class.
    struct Figures {
        // The zeros let a test fill in only the figures it checks.
        double monthPrev = 0, monthNow = 0, yearPrev = 0, yearNow = 0, yearToMonth = 0;
    };
    struct Script {
        /// Figures per (year, month) and class; "모두" sums every class of the period.
        std::map<std::pair<int, int>, std::map<QString, Figures>> figures;
        std::vector<std::pair<int, int>> calls;
        std::optional<AppError> failure;
    };
    explicit FakeDepreciation(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    static DepreciationFactory factory(std::shared_ptr<Script> script)
    {
        return [script]() -> std::unique_ptr<IDepreciation> { return std::make_unique<FakeDepreciation>(script); };
    }
    void SetFormMode(int nYear, int nMonth) override
    {
        m_period = {nYear, nMonth};
        m_script->calls.push_back(m_period);
    }
    bool Refresh_Sheet() override
    {
        m_failure = m_script->failure;
        m_classes.clear();
        // The count() test keeps at() from throwing for a period that is not scripted; such a run
        // succeeds with no classes.
        if (!m_failure && m_script->figures.count(m_period))
            m_classes = m_script->figures.at(m_period);
        return !m_failure;
    }
    const std::optional<AppError>& failure() const override { return m_failure; }
    double Get_Month_Prev(const QString& c) const override { return sum(c, &Figures::monthPrev); }
    double Get_Month_Now(const QString& c) const override { return sum(c, &Figures::monthNow); }
    double Get_Year_Prev(const QString& c) const override { return sum(c, &Figures::yearPrev); }
    double Get_Year_Now(const QString& c) const override { return sum(c, &Figures::yearNow); }
    double Get_Year_ToMonth(const QString& c) const override { return sum(c, &Figures::yearToMonth); }

private:
    // Adds the chosen figure over the matching classes. With monthNow 10 for class A and 5 for
    // class B, "모두" gives 15, "B" gives 5 and an unknown class gives 0.
    double sum(const QString& c, double Figures::*figure) const
    {
        double total = 0;
        for (const auto& [name, f] : m_classes)
            total += c == QStringLiteral("모두") || c == name ? f.*figure : 0;
        return total;
    }
    std::shared_ptr<Script> m_script;
    std::pair<int, int> m_period{0, 0};
    std::map<QString, Figures> m_classes;
    std::optional<AppError> m_failure;
};

// Answers single cells by row name, column name and check text, with yearly cells readable only
// when the yearly print was asked for.
class FakePerformanceFigures : public IPerformanceFigures {
public:
    struct Script {
        /// Figures in millions per (year, month) and (row name, column name, "월"/"년").
        std::map<std::pair<int, int>, std::map<std::tuple<QString, QString, QString>, qint64>> values;
        // Holds the yearly flag as well, so a test can check how the report asked.
        std::vector<std::tuple<int, int, bool>> calls;
        std::optional<AppError> failure;
    };
    explicit FakePerformanceFigures(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    static PerformanceFiguresFactory factory(std::shared_ptr<Script> script)
    {
        return [script]() -> std::unique_ptr<IPerformanceFigures> { return std::make_unique<FakePerformanceFigures>(script); };
    }
    void SetFormMode(int nYear, int nMonth, bool bPrintYear) override
    {
        m_period = {nYear, nMonth};
        // Takes effect in GetValue() at once, while the values themselves change only at the next
        // Refresh_Sheet().
        m_year = bPrintYear;
        m_script->calls.emplace_back(nYear, nMonth, bPrintYear);
    }
    bool Refresh_Sheet() override
    {
        m_failure = m_script->failure;
        m_values.clear();
        if (!m_failure && m_script->values.count(m_period))
            m_values = m_script->values.at(m_period);
        return !m_failure;
    }
    const std::optional<AppError>& failure() const override { return m_failure; }
    qint64 GetValue(const QString& sRow, const QString& sCol, const QString& sCheck) const override
    {
        // With a "년" cell scripted as 7, GetValue() gives 0 after bPrintYear was false and 7 after
        // it was true. "월" cells do not depend on the flag.
        if (sCheck == QStringLiteral("년") && !m_year)
            return 0;
        const auto found = m_values.find({sRow, sCol, sCheck});
        // A missing cell reads as 0, the same as a cell scripted as 0.
        return found == m_values.end() ? 0 : found->second;
    }

private:
    std::shared_ptr<Script> m_script;
    std::pair<int, int> m_period{0, 0};
    bool m_year = false;
    std::map<std::tuple<QString, QString, QString>, qint64> m_values;
    std::optional<AppError> m_failure;
};
