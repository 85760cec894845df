-- Ids of the notification queue rows.
CREATE SEQUENCE zenda.sq_notificacao START WITH 1;
