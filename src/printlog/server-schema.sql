-- The office's print log on a PostgreSQL server: every PC's recorder forwards its rows here.
-- Run it as the database's owner in a UTF8 database:
--   psql -d printlog -f server-schema.sql
-- Running it again keeps the table and its rows.

-- The seven columns of the local table PRINTDOC_NET with the same names and types (SQLite's
-- INTEGER holds 64 bits, so bigint), then where the row comes from: the identifier of the
-- PC's local database, the row's id there, and when the server received it. The key makes a
-- retried forwarding insert nothing twice.
CREATE TABLE IF NOT EXISTS printdoc_net (
    用户名 text,
    计算机名 text,
    文件名 text,
    打印时间 text,
    打印页数 bigint,
    打印份数 bigint,
    打印结果 text,
    machine uuid NOT NULL,
    local_id bigint NOT NULL,
    received timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (machine, local_id)
);

-- The recorders' group: each PC's login is a member (CREATE ROLE pc01 LOGIN IN ROLE
-- printlog_recorder). It may add rows and nothing else: no SELECT, UPDATE, DELETE or
-- TRUNCATE, so a PC cannot read, change or delete any row. INSERT ... ON CONFLICT DO NOTHING
-- without a conflict target needs no SELECT. `received` is left out of the grant so the
-- server alone sets it.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'printlog_recorder') THEN
        CREATE ROLE printlog_recorder NOLOGIN;
    END IF;
END
$$;

REVOKE ALL ON printdoc_net FROM PUBLIC;
REVOKE ALL ON printdoc_net FROM printlog_recorder;
GRANT INSERT (用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果, machine, local_id)
    ON printdoc_net TO printlog_recorder;
GRANT USAGE ON SCHEMA public TO printlog_recorder;
