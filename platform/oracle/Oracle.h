// Oracle dialect on SQLite in one include: the session, the function library,
// the statement translator and the tokenizer.
#pragma once

#include "platform/oracle/Library.h"
#include "platform/oracle/Session.h"
#include "platform/oracle/Tokenizer.h"
#include "platform/oracle/Translator.h"
