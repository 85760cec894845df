-- Ids of label-read log rows.
CREATE SEQUENCE zenda.sq_log_leitura_etiqueta START WITH 1;
