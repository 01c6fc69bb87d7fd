#pragma once
// Amounts typed by the operator and amounts compared with each other.
#include <QString>
#include <optional>

// The trimmed text as a decimal number ("40000", "-1.5", "+2"); nothing for an empty text or
// one that is no number ("abc", "1.2.3", "-").
std::optional<double> readAmount(const QString& text);

// -1, 0 or 1. Two amounts that show as the same figure (plainNumber) count as equal, so the
// last bits of a double sum never turn into a change of 0.0000000000001.
int compareAmounts(double a, double b);
