/*
 * Holds a small shop database as one T-SQL script and runs it on a session. The tables come first
 * and the rows follow after a GO line, each in an order where referenced tables precede those that
 * refer to them. The rows cover several scripts, NULLs, quotes, binary data and a range of column
 * types.
 */
#include "standins/mssql/store/MsDemo.h"

#include "standins/mssql/store/MsSession.h"

namespace nr::mssql {

std::u16string DemoSchemaScript() {
  // Later rows depend on generated keys, so row order and IDENTITY settings belong together:
  // products start at 100 in steps of 10, and the order lines name 100, 110 and 120. Only one
  // customer has no email, as the server's unique index admits a single NULL. Order totals match
  // their lines, for example 3 at 7.50 gives 22.50. Deleting a customer cascades through orders to
  // order lines, whereas a product still used by a line cannot be deleted.
  return uR"(
CREATE TABLE [dbo].[Customers] (
  [CustomerID] int IDENTITY(1,1) NOT NULL,
  [Name] nvarchar(100) NOT NULL,
  [City] nvarchar(60) NULL,
  [Email] varchar(120) NULL,
  [Created] datetime NOT NULL DEFAULT (getdate()),
  CONSTRAINT [PK_Customers] PRIMARY KEY CLUSTERED ([CustomerID] ASC)
);
CREATE UNIQUE NONCLUSTERED INDEX [IX_Customers_Email] ON [dbo].[Customers] ([Email]);
CREATE TABLE [dbo].[Products] (
  [ProductID] int IDENTITY(100,10) NOT NULL,
  [Code] char(8) NOT NULL,
  [Title] nvarchar(max) NOT NULL,
  [Price] decimal(10,2) NOT NULL DEFAULT ((0)),
  [Weight] float NULL,
  [InStock] bit NOT NULL DEFAULT ((1)),
  [Picture] varbinary(max) NULL,
  [Guid] uniqueidentifier NULL,
  CONSTRAINT [PK_Products] PRIMARY KEY CLUSTERED ([ProductID]),
  CONSTRAINT [UQ_Products_Code] UNIQUE ([Code])
);
CREATE TABLE [dbo].[Orders] (
  [OrderID] int IDENTITY(1,1) NOT NULL,
  [CustomerID] int NOT NULL,
  [OrderDate] date NOT NULL,
  [Shipped] datetime2(3) NULL,
  [Total] money NULL,
  [Note] ntext NULL,
  CONSTRAINT [PK_Orders] PRIMARY KEY ([OrderID]),
  CONSTRAINT [FK_Orders_Customers] FOREIGN KEY ([CustomerID]) REFERENCES [dbo].[Customers] ([CustomerID]) ON DELETE CASCADE
);
CREATE INDEX [IX_Orders_Date] ON [dbo].[Orders] ([OrderDate] DESC, [CustomerID]);
CREATE TABLE [dbo].[OrderLines] (
  [OrderID] int NOT NULL,
  [LineNo] smallint NOT NULL,
  [ProductID] int NOT NULL,
  [Quantity] int NOT NULL DEFAULT ((1)),
  [UnitPrice] decimal(10,2) NOT NULL,
  [Discount] numeric(5,4) NULL,
  CONSTRAINT [PK_OrderLines] PRIMARY KEY ([OrderID], [LineNo]),
  CONSTRAINT [FK_OrderLines_Orders] FOREIGN KEY ([OrderID]) REFERENCES [dbo].[Orders] ([OrderID]) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT [FK_OrderLines_Products] FOREIGN KEY ([ProductID]) REFERENCES [dbo].[Products] ([ProductID])
);
GO
INSERT INTO [dbo].[Customers] ([Name], [City], [Email], [Created]) VALUES
  (N'Anna Schmidt', N'München', 'anna@example.com', '2023-01-15 09:30:00'),
  (N'Jean Dupont', N'Besançon', 'jean@example.com', '2023-02-01 14:00:00'),
  (N'Иван Петров', N'Москва', NULL, '2023-03-10 08:15:00'),
  (N'山田 太郎', N'東京', 'taro@example.jp', '2023-04-22 17:45:30'),
  (N'O''Brien & <Sons>', NULL, 'obrien@example.ie', '2023-05-05 12:00:00');
INSERT INTO [dbo].[Products] ([Code], [Title], [Price], [Weight], [InStock], [Picture], [Guid]) VALUES
  ('P-0001', N'Kaffeebecher „Grüße“', 7.50, 0.35, 1, 0x89504E470D0A1A0A, '6F9619FF-8B86-D011-B42D-00C04FC964FF'),
  ('P-0002', N'Ελληνικό τσάι', 12.99, 0.1, 1, NULL, NULL),
  ('P-0003', N'مصباح', 149.00, 2.75, 0, 0x00FF10, NULL);
INSERT INTO [dbo].[Orders] ([CustomerID], [OrderDate], [Shipped], [Total], [Note]) VALUES
  (1, '2023-06-01', '2023-06-03 10:11:12.123', 22.50, N'Erste Bestellung'),
  (2, '2023-06-02', NULL, 12.99, NULL),
  (4, '2023-06-05', '2023-06-07 08:00:00.000', 298.00, N'配送は午前中');
INSERT INTO [dbo].[OrderLines] ([OrderID], [LineNo], [ProductID], [Quantity], [UnitPrice], [Discount]) VALUES
  (1, 1, 100, 3, 7.50, NULL),
  (2, 1, 110, 1, 12.99, 0.0500),
  (3, 1, 120, 2, 149.00, NULL);
)";
}

// The script creates its tables without testing whether they exist, so it expects a database that
// does not have them yet.
void CreateDemoSchema(MsConnection& session) { session.Run(DemoSchemaScript()); }

}  // namespace nr::mssql
