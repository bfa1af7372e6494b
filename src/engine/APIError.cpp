/*
 * Builds the exception for a refused engine call and composes its what() text once, in the
 * constructor, so what() can return a pointer into the object.
 */
#include "engine/APIError.h"

using namespace Qt::StringLiterals;

APIError::APIError(QString key_, int code_, std::optional<RedoRange> reverts_)
    : key(std::move(key_))
    , code(code_)
    , reverts(reverts_)
    , m_what((u"engine refused: "_s + key + u" ("_s + QString::number(code) + u')').toStdString())
{
}

APIError APIError::generic(int code)
{
    return APIError(u"status_error_generic"_s, code);
}

bool APIError::engineBusy() const
{
    return code == 503 && key == u"busy"_s;
}

const char* APIError::what() const noexcept
{
    return m_what.c_str();
}
