CREATE SEQUENCE zenda_ven.sq_item_recepcao_produto START WITH 100000;
