-- The print log of KMX4410RS_EXEPrintLog_NET: one row per finished print job.
-- The recorder hands every value over as text; the column types turn pages and copies into
-- integers, as the Jet engine converted text to its field types.
CREATE TABLE IF NOT EXISTS PRINTDOC_NET (
    用户名 TEXT,
    计算机名 TEXT,
    文件名 TEXT,
    打印时间 TEXT,
    打印页数 INTEGER,
    打印份数 INTEGER,
    打印结果 TEXT
);
