-- Ids of the return items.
CREATE SEQUENCE zenda_ven.sq_item_lote_devolucao START WITH 1;
