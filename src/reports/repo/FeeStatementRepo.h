#pragma once
#include <QString>
#include <QStringList>
#include <vector>

/// A stock location as the usage-fee collection statements list it: a site and partner-firm pair.
struct FeeLocation {
    qint64 site_code = 0;
    qint64 client_code = 0;
    QString site_name;
    QString client_name;
};

/// What the usage-fee collection statements read besides the calculator. The repository below reads the
/// database; tests may stand in. Every read throws AppError on failure.
class FeeStatementSource {
public:
    virtual ~FeeStatementSource() = default;
    /// The distinct goods classes of the goods register (goods key above 1), in text order; only the
    /// named classes when names are given.
    virtual QStringList classNames(const QStringList& only) = 0;
    /// The site and partner-firm pairs of every business place but the depot's built-in rows (site or
    /// client code 2), by site name and partner name.
    virtual std::vector<FeeLocation> siteLocations() = 0;
    /// The pairs of real partner firms (codes above 1, neither name "중기사업소", partner not "거래처 X"),
    /// by partner name and site name.
    virtual std::vector<FeeLocation> companyLocations() = 0;
};

class FeeStatementRepo final : public FeeStatementSource {
public:
    QStringList classNames(const QStringList& only) override;
    std::vector<FeeLocation> siteLocations() override;
    std::vector<FeeLocation> companyLocations() override;
};
