-- Ids of loaded boxes (drawn by the shipping terminals), past the demo's.
CREATE SEQUENCE zenda_ven.sq_item_pedido_lote START WITH 70000;
