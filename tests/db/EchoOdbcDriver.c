/* A tiny ODBC driver for the tests, loaded by unixODBC like a real one: it
 * echoes fragments of what it is given into its error texts, as careless
 * third-party drivers do, so the tests can see that no secret gets through.
 *
 * SQLDriverConnect fails with three records quoting the connection string
 * from "UID=" on (never the whole string), in the forms drivers use, unless
 * the user is ECHO_OK; then SQLPrepare of a statement that holds
 * "IDENTIFIED" fails quoting the statement. Everything else succeeds. */
#include <sql.h>
#include <sqlext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { MaxRecords = 4, MaxText = 2048 };

typedef struct
{
    SQLSMALLINT type;
    int records;
    char text[MaxRecords][MaxText];
} EchoHandle;

static void addRecord(EchoHandle *h, const char *a, const char *b, const char *c)
{
    /* A longer echo is cut, as a driver's buffer would cut it. */
    if (h->records < MaxRecords && snprintf(h->text[h->records++], MaxText, "%s%s%s", a, b, c) >= MaxText)
        h->text[h->records - 1][MaxText - 1] = '\0';
}

static void copyText(char *out, SQLCHAR *in, SQLINTEGER length)
{
    size_t n = length == SQL_NTS ? strlen((const char *)in) : (size_t)length;
    if (n >= MaxText)
        n = MaxText - 1;
    memcpy(out, in, n);
    out[n] = '\0';
}

/* "PWD=" written as "Password = ", the rest as it was. */
static void spelledOut(char *out, const char *fragment)
{
    const char *pwd = strstr(fragment, "PWD=");
    const int written = pwd ? snprintf(out, MaxText, "%.*sPassword = %s", (int)(pwd - fragment), fragment, pwd + 4)
                            : snprintf(out, MaxText, "%s", fragment);
    if (written >= MaxText)
        out[MaxText - 1] = '\0';
}

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE *output)
{
    (void)input;
    EchoHandle *h = calloc(1, sizeof *h);
    if (!h)
        return SQL_ERROR;
    h->type = type;
    *output = h;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    (void)type;
    free(handle);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    (void)env, (void)attribute, (void)value, (void)length;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    (void)dbc, (void)attribute, (void)value, (void)length;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT *length)
{
    (void)dbc;
    if (type == SQL_DRIVER_ODBC_VER && value && max > 5) {
        memcpy(value, "03.00", 6);
        if (length)
            *length = 5;
        return SQL_SUCCESS;
    }
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR *in, SQLSMALLINT inLength, SQLCHAR *out,
    SQLSMALLINT outMax, SQLSMALLINT *outLength, SQLUSMALLINT completion)
{
    (void)window, (void)out, (void)outMax, (void)completion;
    EchoHandle *h = dbc;
    char given[MaxText], spelled[MaxText];
    copyText(given, in, inLength);
    if (outLength)
        *outLength = 0;
    h->records = 0;
    if (strstr(given, "UID=ECHO_OK;"))
        return SQL_SUCCESS;
    const char *fragment = strstr(given, "UID=");
    if (!fragment)
        fragment = given;
    spelledOut(spelled, fragment);
    const char *pwd = strstr(given, "PWD=");
    addRecord(h, "[phmap][eco] Falha no login com '", fragment, "', verifique o usuario");
    addRecord(h, "[phmap][eco] tentativa com ", spelled, "");
    addRecord(h, "[phmap][eco] pwd=", pwd ? pwd + 4 : "", "; a senha esta errada");
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC dbc)
{
    (void)dbc;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT stmt, SQLCHAR *text, SQLINTEGER length)
{
    EchoHandle *h = stmt;
    char statement[MaxText];
    copyText(statement, text, length);
    h->records = 0;
    if (!strstr(statement, "IDENTIFIED"))
        return SQL_SUCCESS;
    addRecord(h, "ORA-01979: missing or invalid password for role (", statement, "), verifique o papel");
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT *columns)
{
    (void)stmt;
    *columns = 0;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt)
{
    (void)stmt;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT stmt, SQLLEN *rows)
{
    (void)stmt;
    *rows = 0;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option)
{
    (void)stmt, (void)option;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR *state,
    SQLINTEGER *native, SQLCHAR *message, SQLSMALLINT max, SQLSMALLINT *length)
{
    (void)type;
    const EchoHandle *h = handle;
    if (!h || record < 1 || record > h->records)
        return SQL_NO_DATA;
    const char *text = h->text[record - 1];
    if (state)
        memcpy(state, "28000", 6);
    if (native)
        *native = 1017;
    if (length)
        *length = (SQLSMALLINT)strlen(text);
    if (message && max > 0) {
        if (snprintf((char *)message, (size_t)max, "%s", text) >= max)
            message[max - 1] = '\0';
    }
    return (SQLSMALLINT)strlen(text) < max ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
    SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT *length)
{
    (void)type, (void)max, (void)length;
    const EchoHandle *h = handle;
    if (record == 0 && field == SQL_DIAG_NUMBER && h && value) {
        *(SQLINTEGER *)value = h->records;
        return SQL_SUCCESS;
    }
    return SQL_NO_DATA;
}
