#pragma once
// A failure of the database in the operator's words: what happened and what to do first, then
// the engine's own text in brackets, for the administrator. The engines speak English (or the
// server's language); the office's own rules already speak Chinese and are kept as they are.
#include <QString>

// Whether the text is in the system's own language (it holds Chinese).
bool isOwnWords(const QString& text);

// advice (the general one when empty), then the engine's text in brackets.
QString storageFailureText(const QString& advice, const QString& engineText);

// Said for a failure nothing more is known of.
inline constexpr const char* kGeneralFailureAdvice =
    "数据库报告了错误, 操作没有完成。请再试一次; 如果仍然出错, 请把括号中的原文告诉系统管理员。";
// A change the database's rules refuse, in the engine's words (a key or check of its own).
inline constexpr const char* kRuleFailureAdvice = "这项修改违反了数据库的规则, 没有保存。请检查输入的内容后再试。";
