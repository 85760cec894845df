-- Whether a box is reserved is answered without a scan.
CREATE INDEX zenda_ven.ix_item_reserva_caixa_lote ON zenda_ven.item_reserva_caixa (ID_LOTE_ENTRADA);
