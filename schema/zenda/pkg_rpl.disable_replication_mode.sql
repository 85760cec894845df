-- Stand-in: switches the session's replication mode off.
CREATE PROCEDURE zenda.pkg_rpl.disable_replication_mode AS
UPDATE zenda.replicacao SET ATIVO = 0
