-- Ids of the notification attachments.
CREATE SEQUENCE zenda.sq_notificacao_anexo START WITH 1;
