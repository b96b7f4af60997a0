// A text from the rules (UTF-8, lines ending in CR LF) as Qt shows it.
#pragma once

#include <QString>
#include <string>

namespace gui {

inline QString DisplayText(const std::string& utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace gui
