#pragma once
#include <QtGlobal>

/// A site code (`site.site_code`). Explicit, so that a client code or a bare number cannot stand in
/// for it.
struct SiteCode {
    constexpr explicit SiteCode(qint64 code) : value(code) {}
    qint64 value;
};

/// A client (partner firm) code (`client.client_code`). Explicit, so that a site code or a bare number
/// cannot stand in for it.
struct ClientCode {
    constexpr explicit ClientCode(qint64 code) : value(code) {}
    qint64 value;
};

/// A place where goods can be: a site and a client working there, site first. Made only from a
/// SiteCode and a ClientCode, so no caller can swap the two (windows that receive the client first,
/// such as SetFormMode_ADD, name each code as they pass it on). (1, 1) stands for no place: the source
/// of a stock-in, the destination of a stock-out.
class StockLocation {
public:
    constexpr StockLocation(SiteCode site, ClientCode client) : m_site(site.value), m_client(client.value) {}

    /// The location (1, 1) of no place.
    static constexpr StockLocation none() { return StockLocation(SiteCode(1), ClientCode(1)); }

    constexpr qint64 site() const { return m_site; }
    constexpr qint64 client() const { return m_client; }
    /// True for (1, 1).
    constexpr bool isNone() const { return m_site == 1 && m_client == 1; }

    friend constexpr bool operator==(const StockLocation&, const StockLocation&) = default;

private:
    qint64 m_site;
    qint64 m_client;
};

/// The own depot "중기사업소" paired with client 7: the destination at which the stock rule counts the
/// arriving quantities of a voucher item rather than the leaving ones.
inline constexpr StockLocation kVoucherDepot{SiteCode(2), ClientCode(7)};
