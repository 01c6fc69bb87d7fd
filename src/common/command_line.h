#pragma once
// The command lines of this system's programs: the options a program (or one of its commands)
// knows, read from its synopsis, and the words typed checked against them, so that an unknown
// option or a word starting with "-" is refused instead of being taken for a path.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct CommandOption
{
    QString name;      // "--demo"
    QString valueName; // "DIR" for "--data DIR"; empty for a switch
};

// The options of a synopsis such as "[--demo] [--rows N] [--data DIR]".
QList<CommandOption> optionsFromSynopsis(const QString& synopsis);

struct ParsedCommandLine
{
    QStringList positional;        // the words that are not options, in order
    QHash<QString, QString> given; // option name -> its value (empty for a switch)
    QString problem;               // what is wrong, for the operator; empty when nothing is

    bool has(const QString& name) const { return given.contains(name); }
    QString value(const QString& name) const { return given.value(name); }
};

// Reads words against the known options. "--name value" and "--name=value" both give a value;
// "--" ends the options, so a path that starts with "-" can still be named after it.
ParsedCommandLine parseCommandLine(const QStringList& words, const QList<CommandOption>& known);

// Whether the words ask for the usage (--help, -h) or the version (--version), before "--".
bool asksForHelp(const QStringList& words);
bool asksForVersion(const QStringList& words);

// The command line of a program that takes options only: answers --help (the usage on stdout)
// and --version, and refuses an unknown option or a stray word with the usage on stderr.
// Returns the exit status when it answered (0 or 2), else -1: the program goes on.
int answerOptionsOnlyCommandLine(const char* program, const char* version, const char* usage,
                                 const QList<CommandOption>& known, int argc, char** argv);

// A command-line program's error stream carries its own messages only: Qt's notices (at start-up,
// "XDG_RUNTIME_DIR not set" and the like, from its platform and font set-up) are left out; its
// critical and fatal messages still go out. Call first in main.
void keepQtNoticesOffErrorStream();
