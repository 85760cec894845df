-- Exit item ids, one drawn at every label read of a half at the chamber
-- door: values come in cached blocks, as the plant's sequences do.
CREATE SEQUENCE zenda_pec.sq_hist_abertura_camara_item CACHE 20;
