SELECT TOP 1 [Код АЦП], Температура FROM Датчик WHERE [Код АЦП]>=5
 AND Тип=:Typ
 ORDER BY [Код АЦП] DESC