-- Stand-in: switches the session's replication mode on.
CREATE PROCEDURE zenda.pkg_rpl.enable_replication_mode AS
UPDATE zenda.replicacao SET ATIVO = 1
