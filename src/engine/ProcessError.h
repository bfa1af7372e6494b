#pragma once

#include <QString>

#include <exception>
#include <string>

// A file-system or launch failure while starting the engine: the platform's own description,
// never an engine refusal.
class ProcessError : public std::exception
{
public:
    explicit ProcessError(QString description)
        : description(std::move(description))
        , m_what(this->description.toStdString())
    {
    }

    QString description;

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};
