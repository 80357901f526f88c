/*
 * Tests single UTF-16 units; the text scan reuses the keystroke test but rejects backspace, which
 * that test lets through.
 */
#include "channel/HexEditRule.h"

bool IsHexEditCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') ||
           u == 8 || u == u'.' || u == u' ';
}

QChar FirstNonHexEditCharacter(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() == 8 || !IsHexEditCharacter(c))
            return c;
    }
    return QChar();
}
