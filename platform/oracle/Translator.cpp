// Translator front: parse, write, cache. The cache lock is never held while
// translating, so a slow statement does not hold up the others.
#include "platform/oracle/Translator.h"

#include "platform/oracle/Parser_p.h"
#include "platform/oracle/Writer_p.h"

#include <QMutexLocker>
#include <algorithm>

namespace platform::oracle {

Translator::Translator(int capacity)
    : m_capacity(std::max(1, capacity))
{ }

QString Translator::translateText(const QString &oracleSql)
{
    // This path bypasses the cache and its statistics; a parse failure propagates to the caller.
    const ast::Statement statement = detail::parse(oracleSql);
    return detail::write(oracleSql, statement);
}

QString Translator::storageName(const QStringList &nameParts)
{
    return detail::flatten(nameParts);
}

QString Translator::translate(const QString &oracleSql)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_cache.find(oracleSql);
        if (it != m_cache.end()) {
            ++m_stats.hits;
            // The splice moves the entry to the front without invalidating the iterator stored in
            // Entry, so the list runs from most to least recently used.
            m_order.splice(m_order.begin(), m_order, it->order);
            return it->sql;
        }
        ++m_stats.misses;
    }
    // Translation runs unlocked, and a throw here leaves the cache untouched, so failing text is
    // never cached but counts as a miss on every try.
    const ast::Statement statement = detail::parse(oracleSql);
    const QString sql = detail::write(oracleSql, statement);
    // A role password stays out of the cache.
    if (statement.kind == ast::Statement::SetRole)
        return sql;
    QMutexLocker lock(&m_mutex);
    // Another thread may have inserted the same text while this one was translating unlocked; its
    // entry is kept.
    if (m_cache.contains(oracleSql))
        return sql;
    // Least recently used entries are evicted from the back until there is room.
    while (m_cache.size() >= m_capacity && !m_order.empty()) {
        m_cache.remove(m_order.back());
        m_order.pop_back();
    }
    m_order.push_front(oracleSql);
    m_cache.insert(oracleSql, Entry { sql, m_order.begin() });
    return sql;
}

Translator::Stats Translator::stats() const
{
    QMutexLocker lock(&m_mutex);
    Stats s = m_stats;
    // The entry count is read from the cache itself under the lock.
    s.entries = int(m_cache.size());
    return s;
}

void Translator::clear()
{
    QMutexLocker lock(&m_mutex);
    m_cache.clear();
    m_order.clear();
    m_stats = Stats();
}

} // namespace platform::oracle
