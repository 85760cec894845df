-- Ids of the receiving items (drawn by the terminals and by pallet reads).
CREATE SEQUENCE zenda_ven.sq_item_recepcao_produto START WITH 100000;
