-- Stand-in for the replication switch of the business system's sessions
-- (zenda.pkg_rpl); one row, ATIVO 0 or 1.
CREATE TABLE zenda.replicacao (
  ATIVO NUMBER(1) NOT NULL);
INSERT INTO zenda.replicacao (ATIVO) VALUES (0);
