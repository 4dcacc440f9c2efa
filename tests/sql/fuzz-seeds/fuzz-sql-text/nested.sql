SELECT a FROM t WHERE b IN (SELECT TOP 3 b FROM u) AND c = 'it''s [x]' -- TOP 2
;